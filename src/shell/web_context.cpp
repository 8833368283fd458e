#include "shell/web_context.h"

#include <glib/gstdio.h>

#include "config.h"
#include "shell/scheme_handler.h"

namespace velune {

namespace {

std::string ensure_dir(const char* base) {
  g_autofree gchar* path = g_build_filename(base, config::kAppId, nullptr);
  g_mkdir_with_parents(path, 0700);
  return path;
}

}  // namespace

std::string app_data_dir() { return ensure_dir(g_get_user_data_dir()); }
std::string app_cache_dir() { return ensure_dir(g_get_user_cache_dir()); }
std::string app_config_dir() { return ensure_dir(g_get_user_config_dir()); }

WebKitWebContext* create_web_context(const AssetTable& table, bool automation,
                                     const std::string& test_proxy) {
  const std::string data = app_data_dir(), cache = app_cache_dir();
  g_autoptr(WebKitWebsiteDataManager) manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  if (!test_proxy.empty()) {
    const char* none[] = {nullptr};
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(test_proxy.c_str(), none);
    webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                           proxy);
    webkit_network_proxy_settings_free(proxy);
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);

  // Must be set before the first web process exists.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  // One page served from memory: no need for WebKit's browsing caches.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_app_scheme(context, table);
  // The page speaks Spanish whatever the desktop's locale: date fields show
  // and take day, month and year in that order, and the page's own date and
  // number formats follow.
  const char* const languages[] = {"es-ES", "es", nullptr};
  webkit_web_context_set_preferred_languages(context, languages);

  if (automation) webkit_web_context_set_automation_allowed(context, TRUE);
  return context;
}

}  // namespace velune
