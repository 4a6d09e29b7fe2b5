// The window as the stages of a pass see it (IPassUi), realised on the search window: the pump,
// the results pane with the log, and the choices the dialog holds.
#pragma once

#include <string>

#include "app/pass_window.h"
#include "engine/pass_state.h"

class CPassHostUi : public IPassUi {
 public:
  explicit CPassHostUi(IPassWindow& window) : window_(window) {}

  void YieldToUi() override;
  void AppendResult(const std::string& text) override;
  RemovalOptions Options() override;

 private:
  IPassWindow& window_;
};
