/*
 * Supplies the two steps a page channel needs: filling "@NAME@" marks in the page-side script,
 * then registering the reply-capable message channel, its handler and that script on a content
 * manager. The script should be filled before installing.
 */
#include "bridge/page_channel.h"

#include <webkit2/webkit2.h>

namespace velune::bridge {

std::string fill_page_script(std::string_view script,
                             std::initializer_list<std::pair<std::string_view, std::string>> fills) {
  std::string text(script);
  for (const auto& [name, value] : fills) {
    const std::string mark = "@" + std::string(name) + "@";
    // The search resumes after the inserted value, so a value that itself contains the mark is not
    // rescanned and the loop ends.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

bool install_page_channel(WebKitUserContentManager* manager, const char* name, GCallback handler,
                          const std::string& script) {
  // Registration fails for a name already taken; returning at that point keeps the handler from
  // being connected twice and the script from being injected twice.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, name,
                                                                              nullptr)) {
    g_critical("the page channel '%s' is already registered on this content manager", name);
    return false;
  }
  // The detailed signal name makes the handler receive only this channel's messages.
  const std::string signal = std::string("script-message-with-reply-received::") + name;
  g_signal_connect(manager, signal.c_str(), handler, nullptr);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, user_script);
  // The content manager holds its own reference, so dropping ours does not remove the script.
  webkit_user_script_unref(user_script);
  return true;
}

}  // namespace velune::bridge
