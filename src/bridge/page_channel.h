// What the host's two page channels (the journal store's and the bridge's)
// share: the script that defines the page's side, with its marks filled in,
// and the channel it posts to.
#pragma once

#include <glib-object.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace velune::bridge {

// `script` with every "@NAME@" of `fills` replaced by its value. The
// values are written in as they are: a text must already be a JavaScript
// literal.
std::string fill_page_script(std::string_view script,
                             std::initializer_list<std::pair<std::string_view, std::string>> fills);

// Registers the channel `name` (a message with a reply), connects `handler`
// to its messages and adds `script` to every top frame before the page's
// own scripts. False, with nothing added, when the channel is registered
// already.
bool install_page_channel(WebKitUserContentManager* manager, const char* name, GCallback handler,
                          const std::string& script);

}  // namespace velune::bridge
