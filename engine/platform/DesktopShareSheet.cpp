/*
 * Shares a text on the desktop by two independent routes: the clipboard, then a mail composer
 * opened on an address built by mailtoAddress. Both strings pass through percentEscaped, so a "&"
 * or "=" in them cannot be read as a field separator. A failure of either route is only logged,
 * and the caller gets no result.
 */
#include "engine/platform/DesktopShareSheet.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/services/XdgOpen.h"

namespace engine {

namespace {

std::string percentEscaped(const std::string& text, bool crlf) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(byte));
            continue;
        }
        // A bare "\n" gains the "%0D" here and its own "%0A" below, so "a\nb" becomes "a%0D%0Ab";
        // a "\n" after "\r" adds nothing, since that "\r" was already escaped.
        if (crlf && byte == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += "%0D";
        out.push_back('%');
        // The high half of the byte comes first: a space, 0x20, gives "%20".
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0x0f]);
    }
    return out;
}

}  // namespace

std::string DesktopShareSheet::mailtoAddress(const std::string& subject, const std::string& body) {
    return "mailto:?subject=" + percentEscaped(subject, false) +
           "&body=" + percentEscaped(body, true);
}

void DesktopShareSheet::share(const std::string& subject, const std::string& text,
                              const std::string& chooserTitle) {
    if (trace_) {
        trace_->record("share", {{"subject", subject}, {"text", text}, {"chooser", chooserTitle}});
    }
    if (SDL_SetClipboardText(text.c_str()) != 0)
        log_->warning(std::string("share: the text could not go to the clipboard: ") +
                      SDL_GetError());
    std::string error;
    if (!openWithDesktop(mailtoAddress(subject, text), error))
        log_->warning("share: the mail composer could not be opened: " + error);
}

}  // namespace engine
