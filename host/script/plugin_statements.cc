/*
 * Implements the statements that drive plug-ins through their contract interfaces: loading,
 * printing a module description, window operations, the configure, enable, disable and term calls,
 * and sending a DMX value. Each contract call goes through CheckCall, so a failed result becomes a
 * ContractError whose line the runner prints before going on. Bad arguments throw StatementError
 * instead. Plug-ins are looked up in the session by the name in word 1.
 */
#include <array>
#include <limits>

#include "contract/external_window.h"
#include "contract/guid.h"
#include "host/script/contract_error.h"
#include "host/script/script_context.h"
#include "host/script/statement_error.h"

// Statements that drive plug-ins through the contract.
namespace qorv::host {
namespace {

using com::HRESULT;
using com::VARIANT_BOOL;

LoadedPlugin& NamedPlugin(ScriptContext& context, const Statement& statement) {
  return context.session.Plugin(statement.Word(1));
}

void Load(ScriptContext& context, const Statement& statement) {
  statement.ExpectWords(1);
  context.session.Load(statement.Word(1));
}

// Calls one IModuleDescription getter through a member pointer on a value-initialized Value. A
// failure is named by field, e.g. "error info.ModuleName 0x...".
template <typename Value>
Value Read(HRESULT (com::IModuleDescription::*getter)(Value*), com::IModuleDescription& from,
           std::string_view field) {
  Value value{};
  CheckCall((from.*getter)(&value), "info." + std::string(field));
  return value;
}

std::string MessagesText(com::IModuleDescription& description) {
  com::ComPtr<com::IMessageList> messages;
  CheckCall(description.get_Messages(messages.ReleaseAndGetAddressOf()), "info.Messages");
  int32_t count = 0;
  CheckCall(messages->get_Count(&count), "info.Messages");
  std::string text;
  // Reads the list from index 1 through Count and joins the entries with commas, e.g. "3,7,12". An
  // empty list prints nothing after "Messages=".
  for (int32_t index = 1; index <= count; ++index) {
    int32_t message = 0;
    CheckCall(messages->Item(index, &message), "info.Messages");
    text += (index > 1 ? "," : "") + std::to_string(message);
  }
  return text;
}

void Info(ScriptContext& context, const Statement& statement) {
  statement.ExpectWords(1);
  com::IModuleDescription& d = NamedPlugin(context, statement).description();
  using D = com::IModuleDescription;
  std::ostream& out = context.out;
  out << "ModuleGuid=" << Read(&D::get_ModuleGuid, d, "ModuleGuid") << '\n';
  out << "ModuleName=" << Read(&D::get_ModuleName, d, "ModuleName") << '\n';
  out << "ModuleDescription=" << Read(&D::get_ModuleDescription, d, "ModuleDescription") << '\n';
  out << "ModuleAuthor=" << Read(&D::get_ModuleAuthor, d, "ModuleAuthor") << '\n';
  for (int32_t number = 1; number <= 6; ++number) {
    VARIANT_BOOL flag = com::VARIANT_FALSE;
    CheckCall(d.get_Flag(number, &flag), "info.Flag");
    out << "Flag" << number << '=' << BoolText(flag) << '\n';
  }
  out << "Kind=" << Read(&D::get_Kind, d, "Kind") << '\n';
  out << "WindowName=" << Read(&D::get_WindowName, d, "WindowName") << '\n';
  // Only whether the returned window pointer is null is printed, as set or none.
  com::ComPtr<com::IUnknown> window =
      com::ComPtr<com::IUnknown>::Attach(Read(&D::get_Window, d, "Window"));
  out << "Window=" << (window ? "set" : "none") << '\n';
  out << "Messages=" << MessagesText(d) << '\n';
}

com::ComPtr<com::IExternalWindow> WindowOf(const LoadedPlugin& plugin, std::string_view op) {
  const std::string operation = "window." + std::string(op);
  // The label, e.g. "window.show", names any failure, and a window without IExternalWindow fails
  // as E_NOINTERFACE.
  const auto external = plugin.DescribedWindow(operation).As<com::IExternalWindow>();
  if (!external) throw ContractError(operation, com::E_NOINTERFACE);
  return external;
}

struct WindowCommand {
  std::string_view name;
  HRESULT (com::IExternalWindow::*call)(VARIANT_BOOL*);
};

constexpr std::array<WindowCommand, 4> kWindowCommands{{
    {"load", &com::IExternalWindow::loadWindow},
    {"show", &com::IExternalWindow::showWindow},
    {"hide", &com::IExternalWindow::hideWindow},
    {"unload", &com::IExternalWindow::unloadWindow},
}};

void WindowState(const com::ComPtr<com::IExternalWindow>& window, ScriptContext& context,
                 const Statement& statement) {
  // Four words, "window <plugin> state <n>", set the state and accept any int32. Three words read
  // the state and print it.
  if (statement.size() == 4) {
    CheckCall(window->put_WindowState(statement.Number(3, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max())),
              "window.state");
    return;
  }
  statement.ExpectWords(2);
  int32_t state = 0;
  CheckCall(window->get_WindowState(&state), "window.state");
  context.out << state << '\n';
}

void Window(ScriptContext& context, const Statement& statement) {
  const LoadedPlugin& plugin = NamedPlugin(context, statement);
  const std::string& operation = statement.Word(2);
  // state is handled before the word-count check because it takes either two or three arguments.
  if (operation == "state") return WindowState(WindowOf(plugin, operation), context, statement);
  statement.ExpectWords(2);
  if (operation == "isopen") {
    VARIANT_BOOL open = com::VARIANT_FALSE;
    CheckCall(WindowOf(plugin, operation)->get_isOpen(&open), "window.isopen");
    context.out << BoolText(open) << '\n';
    return;
  }
  // show and hide go first to ShowOrHideForm, and only when that returns false do they fall
  // through to the window's showWindow or hideWindow call.
  if ((operation == "show" || operation == "hide") && plugin.ShowOrHideForm(operation == "show")) {
    return;
  }
  for (const WindowCommand& command : kWindowCommands) {
    if (operation != command.name) continue;
    VARIANT_BOOL result = com::VARIANT_FALSE;
    const auto window = WindowOf(plugin, operation);
    // The VARIANT_BOOL result is not printed, so only a failed HRESULT shows, as an error line.
    CheckCall((window.Get()->*command.call)(&result), "window." + std::string(operation));
    return;
  }
  throw StatementError("window: unknown operation " + operation);
}

// One function per plug-in call, chosen by the template argument. The keyword names any failure,
// and the returned flag is printed as True or False.
template <HRESULT (com::IQorvPlugin::*kCall)(VARIANT_BOOL*)>
void PluginCall(ScriptContext& context, const Statement& statement) {
  statement.ExpectWords(1);
  VARIANT_BOOL result = com::VARIANT_FALSE;
  CheckCall((NamedPlugin(context, statement).plugin().*kCall)(&result), statement.keyword());
  context.out << BoolText(result) << '\n';
}

void Dmx(ScriptContext& context, const Statement& statement) {
  statement.ExpectWords(2);
  // The channel runs from 1 to the helper's DMX channel count and the value from 0 to 255, e.g.
  // "dmx 1 255".
  const int32_t channel = statement.Number(1, 1, context.session.helper().dmx().channels());
  const int32_t value = statement.Number(2, 0, 255);
  // The callback prints one error line per plug-in whose DMX call failed, e.g. "error dmx.<name>
  // 0x...", rather than throwing.
  context.session.SendDmx(channel, value, [&](const LoadedPlugin& plugin, HRESULT hr) {
    context.out << ErrorLine("dmx." + plugin.name(), hr) << '\n';
  });
}

constexpr StatementEntry kStatements[] = {
    {"load", Load},
    {"info", Info},
    {"window", Window},
    {"configure", PluginCall<&com::IQorvPlugin::Configure>},
    {"enable", PluginCall<&com::IQorvPlugin::Enable>},
    {"disable", PluginCall<&com::IQorvPlugin::Disable>},
    {"term", PluginCall<&com::IQorvPlugin::Term>},
    {"dmx", Dmx},
};

}  // namespace

std::span<const StatementEntry> PluginStatements() { return kStatements; }

}  // namespace qorv::host
