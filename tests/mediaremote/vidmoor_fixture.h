/*
 * Builds the plug-in around its own form and a host helper, and wraps the host's calls (Init,
 * MessageHandle, a DMX change) so each test states only its arguments and checks the HRESULT. The
 * constructor registers the host's module description class and hooks the status label, so
 * statuses_ gathers every text the plug-in shows, in order. Tests call OpenProject before Init
 * when the plug-in must find its device in the project.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract/com_object.h"
#include "contract/qorv_plugin.h"
#include "host/objects/module_description.h"
#include "host/objects/plugin_helper.h"
#include "mediaremote/vidmoor_form.h"
#include "mediaremote/vidmoor_plugin.h"

namespace qorv::vidmoor::testing {

// A plug-in with a window of its own and the host's helper object and module description;
// every text the status line shows is recorded.
class VidmoorTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order and window_ is declared before plugin_, so the
  // form exists when the plug-in is built on it.
  VidmoorTest()
      : helper_(com::MakeComObject<host::PluginHelper>()),
        window_(VidmoorForm::Create()),
        plugin_(com::MakeComObject<VidmoorPlugin>(*window_.Get())) {
    host::RegisterModuleDescriptionClass();
    window_->LabelDebug.on_change = [this] { statuses_.push_back(window_->LabelDebug.text()); };
  }
  // Closes the form's socket before the members are released.
  ~VidmoorTest() override { window_->wskMain.Close(); }

  void OpenProject(std::vector<host::Device> devices) {
    helper_->OpenProject(
        {.name = "Show", .base_filename = "C:\\Show\\Show", .background = {}, .devices = devices});
  }

  // Passes the fixture's helper unless another is given; result starts true, so the expectation
  // shows that Init wrote false into it.
  com::HRESULT Init(host::PluginHelper* helper = nullptr) {
    com::IQorvPluginHelper* handed = helper ? helper : helper_.Get();
    std::string title = "Quorvane";
    std::string file = "VidmoorPlugin.dll";
    com::VARIANT_BOOL result = com::VARIANT_TRUE;
    const com::HRESULT hr = plugin_->Init(&title, &file, &handed, &result);
    EXPECT_EQ(result, com::VARIANT_FALSE);
    return hr;
  }

  com::HRESULT Message(int32_t msg, int32_t arg1, int32_t arg2) {
    // -1 is a sentinel: a successful call must overwrite it with 0.
    int32_t result = -1;
    const com::HRESULT hr = plugin_->MessageHandle(&msg, &arg1, &arg2, &result);
    if (com::Succeeded(hr)) {
      EXPECT_EQ(result, 0);
    }
    return hr;
  }

  // The host's way: the channel takes its new value, then the plug-in hears of it.
  com::HRESULT Dmx(int32_t channel, int32_t value) {
    helper_->dmx().Set(channel, value);
    return Message(com::kMessageDmxChange, channel, value);
  }

  void SetStartAddress(const std::string& text) {
    // The form is loaded before the text is set, so the load's own filling of the box happens
    // first and the given text is what the box keeps.
    window_->Load();
    window_->TextCommand.set_text(text);
  }

  void Activate() {
    window_->Load();
    window_->CheckActiv.set_value(platform::ui::kChecked);
  }

  com::ComPtr<host::PluginHelper> helper_;
  com::ComPtr<VidmoorForm> window_;
  com::ComPtr<VidmoorPlugin> plugin_;
  // Every text LabelDebug showed, oldest first.
  std::vector<std::string> statuses_;
};

}  // namespace qorv::vidmoor::testing
