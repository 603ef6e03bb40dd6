/*
 * Keeps the list of loaded forms and each form's lifecycle: loading lists the form and runs
 * OnLoad, unloading or destruction unlists it. Show and Hide only set flags that a backend reads.
 * Controls are owned by the form in the order they were added, and name lookups ignore case and
 * take the first match.
 */
#include "platform/ui/form.h"

#include <algorithm>

#include "platform/text/textcase.h"

namespace qorv::platform::ui {
namespace {

using textcase::EqualIgnoringCase;

// Never destroyed: forms held in static storage unload themselves during exit, possibly
// after this collection's library would have torn it down.
std::vector<Form*>& LoadedForms() {
  static auto* forms = new std::vector<Form*>;
  return *forms;
}

}  // namespace

Form::Form(std::string name, std::string caption, int client_width, int client_height)
    : name_(std::move(name)),
      caption_(std::move(caption)),
      client_width_(client_width),
      client_height_(client_height) {}

// A form destroyed while loaded leaves no dangling pointer in Forms().
Form::~Form() { std::erase(LoadedForms(), this); }

void Form::LoadUnloaded() {
  // Marked loaded and listed before OnLoad, so an OnLoad that calls Show or Load does not load
  // again.
  loaded_ = true;
  LoadedForms().push_back(this);
  OnLoad();
}

void Form::Show() {
  Load();
  visible_ = true;
  // Set even when already visible, so a second Show brings the window to the front.
  front_requested_ = true;
}

void Form::Hide() {
  Load();
  visible_ = false;
}

void Form::Unload() {
  if (!loaded_) return;
  std::erase(LoadedForms(), this);
  loaded_ = false;
  visible_ = false;
  // The window state returns to normal, while the min/max-button choice stays.
  window_state_ = kNormal;
  for (const auto& control : controls_) control->Reset();
}

// With duplicate names the first control added wins.
Control* Form::FindControl(std::string_view name) const {
  const auto found = std::ranges::find_if(
      controls_, [&](const auto& control) { return EqualIgnoringCase(control->name(), name); });
  return found == controls_.end() ? nullptr : found->get();
}

Control& Form::AddControl(std::string name, ControlKind kind, std::string text, Rect rect,
                          int tab_index, Control* container) {
  controls_.push_back(std::make_unique<Control>(*this, std::move(name), kind, std::move(text), rect,
                                                tab_index, container));
  return *controls_.back();
}

const std::vector<Form*>& Forms() { return LoadedForms(); }

Form* FindLoadedForm(std::string_view name) {
  const auto& forms = LoadedForms();
  const auto found = std::ranges::find_if(
      forms, [&](const Form* form) { return EqualIgnoringCase(form->name(), name); });
  return found == forms.end() ? nullptr : *found;
}

}  // namespace qorv::platform::ui
