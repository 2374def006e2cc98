// A main window whose dialogs and message boxes are answered by the test: each dialog by a
// handler for its resource id (OK when there is none), every message box by OK.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/quorble_window.h"
#include "platform/dialog.h"
#include "platform/testing.h"

class DialogTest : public testing::Test {
 protected:
  using Handler = std::function<int(TDialog&)>;

  void SetUp() override {
    platform::test::UseVirtualClock();
    platform::test::ClearModalLog();
    platform::test::SetDataDirs({ZQ_DATA_DIR});
    window = std::make_unique<TQuorbleWindow>(nullptr, "test");
    platform::test::SetModalScript([this](const platform::test::ModalRecord& r) {
      if (r.kind == platform::test::ModalRecord::Kind::MessageBox) return boxAnswer;
      auto it = handlers.find(r.resourceId);
      return it == handlers.end() ? IDOK : it->second(*r.dialog);
    });
  }
  void TearDown() override {
    platform::test::ClearModalScript();
    platform::test::SetDataDirs({});
  }

  void OnDialog(int resourceId, Handler handler) { handlers[resourceId] = std::move(handler); }

  // What was shown, in order: "box:<caption>" or "dialog:<id>".
  static std::vector<std::string> Shown() {
    std::vector<std::string> shown;
    for (const auto& r : platform::test::ModalLog()) {
      shown.push_back(r.kind == platform::test::ModalRecord::Kind::Dialog
                          ? "dialog:" + std::to_string(r.resourceId)
                          : "box:" + r.caption);
    }
    return shown;
  }
  static std::vector<platform::test::ModalRecord> Boxes() {
    std::vector<platform::test::ModalRecord> boxes;
    for (const auto& r : platform::test::ModalLog()) {
      if (r.kind == platform::test::ModalRecord::Kind::MessageBox) boxes.push_back(r);
    }
    return boxes;
  }

  std::unique_ptr<TQuorbleWindow> window;
  std::map<int, Handler> handlers;
  int boxAnswer = IDOK;
};
