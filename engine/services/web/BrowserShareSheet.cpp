#include "engine/services/web/BrowserShareSheet.h"

#include <emscripten.h>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {

// 1: the share sheet was offered; 2: the text went to the clipboard; 0: neither is there. The
// sheet and the clipboard answer later (the player may cancel); a failure then reaches the
// browser's console only, the game has moved on.
// clang-format off
EM_JS(int, volandra_browser_share, (const char* subject, const char* text), {
    const title = UTF8ToString(subject);
    const body = UTF8ToString(text);
    if (navigator.share) {
        navigator.share({title: title, text: body}).catch(function(e) { console.log("share: " + e); });
        return 1;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(body).catch(function(e) { console.log("clipboard: " + e); });
        return 2;
    }
    return 0;
});
// clang-format on

}  // namespace

void BrowserShareSheet::share(const std::string& subject, const std::string& text,
                              const std::string& chooserTitle) {
    const int way = volandra_browser_share(subject.c_str(), text.c_str());
    const char* how = way == 1 ? "sheet" : way == 2 ? "clipboard" : "none";
    if (way == 2)
        log_->info("share: the text was copied to the clipboard");
    else if (way == 0)
        log_->error("share: this browser has neither a share sheet nor a clipboard");
    if (trace_)
        trace_->record(
            "share",
            {{"subject", subject}, {"text", text}, {"chooser", chooserTitle}, {"via", how}});
}

}  // namespace engine
