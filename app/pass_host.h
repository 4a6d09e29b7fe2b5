// The window as the stages of a pass see it (IPassUi), realised on the search window: the pump,
// the results pane with the log, and the choices the dialog holds. For a run from the command line
// it also keeps every item a pass reports, with the stage that reported it, for the run's report.
#pragma once

#include <string>
#include <vector>

#include "app/pass_window.h"
#include "engine/pass/pass_state.h"

// An item line of a pass in structured form and the stage (0..9) that reported it.
struct CStagedItem {
  CReportedItem item;
  int stage = 0;
};

class CPassHostUi : public IPassUi {
 public:
  // collectItems: keep the reported items (a run from the command line); the window's endless
  // loop keeps none.
  explicit CPassHostUi(IPassWindow& window, bool collectItems = false)
      : window_(window), collectItems_(collectItems) {}

  void YieldToUi() override;
  void AppendResult(const std::string& text) override;
  RemovalOptions Options() override;
  void ItemReported(const CReportedItem& item) override;
  std::int64_t CalendarTime() override { return window_.CurrentTime().seconds; }

  // The stage that runs from now on; set by the pass loop before it calls the stage.
  void SetStage(int stage) { stage_ = stage; }
  // The items kept, in the order they were reported.
  const std::vector<CStagedItem>& Items() const { return items_; }

 private:
  IPassWindow& window_;
  bool collectItems_;
  int stage_ = 0;
  std::vector<CStagedItem> items_;
};
