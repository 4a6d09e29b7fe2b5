// The stages of a pass, in the order the pass runs them. Each reads the pass context (the
// choices, the start-up facts, the pass state) and reports what it does through the removal
// engine.
#pragma once

void RunStage0Preparation();           // known-product table, then learning from uninstall entries
void RunStage1UninstallEntries();      // the product's uninstall entries and install folders
void RunStage2WiseRepairEntries();     // the Wise installer's repair entries
void RunStage3InstallerRegistrations();  // installer registrations, cached packages, cache folders
void RunStage4SharedInstallerTrees();  // selective cleanup of the installer's shared trees
void RunStage5Shortcuts();             // Start menu, desktop and Quick Launch shortcuts
void RunStage6FolderRegistrations();   // the installer's registrations of handled folders
void RunStage7ProgramListCache();      // cached program-list entry, application registration
void RunStage8Settings();              // settings, associations, recent lists, sound events
void RunStage9DeepScan();              // deep scan of four registry roots
