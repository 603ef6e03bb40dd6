/*
 * Tests ScriptedUi, a UI backend that answers message boxes, file dialogs and folder browsers from
 * queued answers, records each call and passes a one-line report to a sink. The fixture installs
 * it with SetBackend before each test and removes it afterwards, so MsgBox, CommonDialog and
 * BrowseForFolder reach it. An unanswered box takes its first button and an unanswered file dialog
 * is cancelled. With no backend at all, dialogs are cancelled and a YesNo box returns Yes.
 */
#include "platform/ui/scripted_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/folder_browser.h"
#include "platform/ui/msgbox.h"

namespace qorv::platform::ui {
namespace {

class ScriptedUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every report line is collected so the tests can compare the exact text.
    ui.set_sink([this](const std::string& line) { lines.push_back(line); });
    SetBackend(&ui);
  }
  void TearDown() override { SetBackend(nullptr); }

  ScriptedUi ui;
  std::vector<std::string> lines;
};

TEST_F(ScriptedUiTest, UnansweredMessageBoxGetsItsFirstButton) {
  struct Case {
    int style;
    int expected;
    const char* answer;
  };
  // The first button of each style: OK for OkOnly and OkCancel, Abort, Yes for both Yes styles,
  // and Retry. Icon flags such as kQuestion do not change it, and the record keeps the full style.
  const Case cases[] = {
      {kOkOnly, kOk, "ok"},
      {kOkCancel | kQuestion, kOk, "ok"},
      {kAbortRetryIgnore, kAbort, "abort"},
      {kYesNoCancel | kQuestion, kYes, "yes"},
      {kYesNo | kExclamation, kYes, "yes"},
      {kRetryCancel | kCritical, kRetry, "retry"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MsgBox("Frage", c.style, "Titel"), c.expected) << "style " << c.style;
    EXPECT_EQ(ui.records().back().answer, c.answer);
    EXPECT_EQ(ui.records().back().style, c.style);
  }
}

TEST_F(ScriptedUiTest, QueuedAnswersAreUsedInOrderAndEveryBoxIsReported) {
  // Answers are used in order. Once the queue is empty, the third box falls back to its first
  // button, OK.
  ui.QueueMessageBoxAnswer(kNo);
  ui.QueueMessageBoxAnswer(kCancel);
  EXPECT_EQ(MsgBox("Änderungen?", kYesNoCancel, "Speichern"), kNo);
  EXPECT_EQ(MsgBox("Wirklich?", kYesNoCancel, "Speichern"), kCancel);
  EXPECT_EQ(MsgBox("fertig", kInformation, "Fertig"), kOk);

  EXPECT_EQ(lines, (std::vector<std::string>{R"(msgbox "Speichern" "Änderungen?" -> no)",
                                             R"(msgbox "Speichern" "Wirklich?" -> cancel)",
                                             R"(msgbox "Fertig" "fertig" -> ok)"}));
  ASSERT_EQ(ui.records().size(), 3u);
  EXPECT_EQ(ui.records()[0].answer, "no");
  EXPECT_EQ(ui.records()[1].answer, "cancel");
  EXPECT_EQ(ui.records()[2].text, "fertig");
}

TEST_F(ScriptedUiTest, FileDialogAnswerBecomesTheFileName) {
  ui.QueueFileAnswer(R"(D:\Archiv\show.zip)");
  CommonDialog dialog;
  dialog.dialog_title = "Zielort wählen";
  dialog.file_name = "QorvProject_Show";
  // The preset file name, filter index and start folder are recorded, and the queued answer
  // replaces the file name.
  dialog.filter_index = 2;
  dialog.init_dir = R"(C:\)";
  dialog.ShowSave();

  EXPECT_EQ(dialog.file_name, R"(D:\Archiv\show.zip)");
  EXPECT_EQ(lines,
            std::vector<std::string>{R"(dialog save "Zielort wählen" -> D:\Archiv\show.zip)"});
  const ScriptedUi::Record& record = ui.records().back();
  EXPECT_EQ(record.kind, "save");
  EXPECT_EQ(record.text, "QorvProject_Show");
  EXPECT_EQ(record.filter_index, 2);
  EXPECT_EQ(record.init_dir, R"(C:\)");
}

TEST_F(ScriptedUiTest, CancelledFileDialogEmptiesTheNameOrThrowsWhenAskedTo) {
  CommonDialog dialog;
  dialog.dialog_title = "Öffnen";
  dialog.file_name = "alt.exe";
  dialog.ShowOpen();
  EXPECT_EQ(dialog.file_name, "");

  // A queued nullopt means cancel. With cancel_error set, ShowOpen throws kDialogCancelled and
  // keeps the old file name instead of clearing it.
  ui.QueueFileAnswer(std::nullopt);
  dialog.file_name = "alt.exe";
  dialog.cancel_error = true;
  try {
    dialog.ShowOpen();
    ADD_FAILURE() << "a cancelled dialog with cancel_error must throw";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), kDialogCancelled);
  }
  EXPECT_EQ(dialog.file_name, "alt.exe");
  EXPECT_EQ(lines, (std::vector<std::string>{R"(dialog open "Öffnen" -> cancel)",
                                             R"(dialog open "Öffnen" -> cancel)"}));
}

TEST_F(ScriptedUiTest, FolderBrowserAnswersAndCancels) {
  ui.QueueFolderAnswer(R"(C:\Musik)");
  // A queued folder is used once, and the next call, with nothing queued, returns nullopt. The
  // third argument is what the record keeps as its style.
  EXPECT_EQ(BrowseForFolder(nullptr, "Musikordner", 1, "C:\\"), R"(C:\Musik)");
  EXPECT_EQ(BrowseForFolder(nullptr, "Musikordner", 1, "C:\\"), std::nullopt);
  EXPECT_EQ(lines, (std::vector<std::string>{R"(dialog folder "Musikordner" -> C:\Musik)",
                                             R"(dialog folder "Musikordner" -> cancel)"}));
  EXPECT_EQ(ui.records().back().style, 1);
}

TEST(UiBackendTest, WithoutAnInstalledBackendEveryDialogIsCancelled) {
  CommonDialog dialog;
  dialog.file_name = "x";
  dialog.ShowSave();
  EXPECT_EQ(dialog.file_name, "");
  // With no backend, a YesNo box still returns Yes, its first button, while the save dialog
  // empties the file name as a cancel does.
  EXPECT_EQ(MsgBox("?", kYesNo, "t"), kYes);
}

}  // namespace
}  // namespace qorv::platform::ui
