/*
 * Implements the click, type and show statements, which find a control by form name and control
 * name among the loaded forms. click and type act only on a control a user could reach. Each
 * throws a StatementError that names what is missing or unusable. show reports a control's state
 * whether or not it is visible.
 */
#include "host/script/script_context.h"
#include "host/script/statement_error.h"
#include "platform/ui/form.h"

// Statements that act on the plug-ins' windows as a user would.
namespace qorv::host {
namespace {

using platform::ui::Control;
using platform::ui::ControlKind;

// Word 1 is the form's name and word 2 the control's, as in "click Main OkButton".
Control& NamedControl(const Statement& statement) {
  const platform::ui::Form* form = platform::ui::FindLoadedForm(statement.Word(1));
  if (!form) throw StatementError("no form " + statement.Word(1) + " is loaded");
  Control* control = form->FindControl(statement.Word(2));
  if (!control) throw StatementError(form->name() + " has no control " + statement.Word(2));
  return *control;
}

std::string FullName(const Control& control) {
  return control.owner().name() + "." + control.name();
}

// What a user can reach: an enabled, visible control on a window that is shown.
Control& UsableControl(const Statement& statement) {
  Control& control = NamedControl(statement);
  if (!control.owner().visible()) {
    throw StatementError(control.owner().name() + " is loaded but not shown");
  }
  if (!control.enabled() || !control.visible()) {
    throw StatementError(FullName(control) + " is disabled or hidden");
  }
  return control;
}

void Click(ScriptContext&, const Statement& statement) {
  statement.ExpectWords(2);
  UsableControl(statement).UserClick();
}

// Nothing checks the word count: everything after the control name becomes the text, blanks
// included, and "type Main Name" with nothing after it sets an empty text.
void Type(ScriptContext&, const Statement& statement) {
  Control& control = UsableControl(statement);
  if (control.kind() != ControlKind::kTextBox) {
    throw StatementError(FullName(control) + " is not a text box");
  }
  control.set_text(statement.Rest(3));
}

void Show(ScriptContext& context, const Statement& statement) {
  statement.ExpectWords(2);
  const Control& control = NamedControl(statement);
  // Reads the control through NamedControl rather than UsableControl, so this works on hidden or
  // disabled controls and on forms that are not shown.
  context.out << FullName(control) << " text=\"" << control.text() << "\" value=" << control.value()
              << " enabled=" << BoolText(control.enabled()) << " color=" << control.fore_color()
              << '\n';
}

constexpr StatementEntry kStatements[] = {
    {"click", Click},
    {"type", Type},
    {"show", Show},
};

}  // namespace

std::span<const StatementEntry> FormStatements() { return kStatements; }

}  // namespace qorv::host
