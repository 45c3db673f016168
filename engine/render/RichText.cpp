/*
 * Turns marked-up text into runs of one style each, plus a list of the links found.
 * parseRichText() scans once from left to right, gathering characters in `pending` and flushing
 * them as a run before a tag changes the style. Each open tag is remembered with the style that
 * held before it, so a closing tag can undo its own change even when tags overlap. A tag that
 * cannot be read stays in the text as written.
 */
#include "engine/render/RichText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace engine {

namespace {

std::optional<Vec4> parseColor(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (!value.empty() && value.front() == '#') {
        const std::string hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8)
            return std::nullopt;
        // Alpha stays 1 when only six digits are given: #ff8000 becomes 1, 128/255 (about 0.5), 0
        // and 1.
        Vec4 color(1.0f);
        for (std::size_t i = 0; i < hex.size() / 2; ++i) {
            unsigned byte = 0;
            const char* first = hex.data() + i * 2;
            // The end is checked as well because from_chars stops quietly at the first bad
            // character: 1g would read as 1.
            auto [end, error] = std::from_chars(first, first + 2, byte, 16);
            if (error != std::errc() || end != first + 2)
                return std::nullopt;
            color[static_cast<int>(i)] = static_cast<float>(byte) / 255.0f;
        }
        return color;
    }
    static const struct {
        const char* name;
        Vec4 color;
    } kNamed[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}},    {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const auto& named : kNamed) {
        if (value == named.name)
            return named.color;
    }
    return std::nullopt;
}

std::optional<float> parseSize(const std::string& value) {
    float size = 0.0f;
#if defined(__cpp_lib_to_chars)
    // The whole value must be a number above zero, so 12px is refused; quotes are not stripped
    // here, so a quoted size is refused too.
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
    if (error != std::errc() || end != value.data() + value.size() || size <= 0.0f)
        return std::nullopt;
#else
    // The web build's libc++ has no floating-point from_chars: the C reader in the classic
    // locale, held to the same form (no blanks, no sign but a leading minus, no hex).
    if (value.empty() ||
        !(std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '.' ||
          value[0] == '-') ||
        value.find_first_of("xXpP \t\n") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    size = std::strtof(value.c_str(), &end);
    if (end != value.c_str() + value.size() || !(size > 0.0f) || std::isinf(size))
        return std::nullopt;
#endif
    return size;
}

std::string unquote(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

struct Open {
    std::string kind;
    TextStyle before;
};

}  // namespace

RichText parseRichText(const std::string& text, const TextStyle& base, bool markup) {
    RichText out;
    if (!markup) {
        // Gives one run even for an empty text, whereas with markup on an empty text gives none.
        out.runs.push_back({text, base});
        return out;
    }
    TextStyle style = base;
    std::vector<Open> open;
    std::string pending;
    auto flush = [&] {
        if (!pending.empty())
            out.runs.push_back({pending, style});
        pending.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            pending += text[i++];
            continue;
        }
        const std::size_t close = text.find('>', i + 1);
        if (close == std::string::npos) {
            pending += text.substr(i);
            break;
        }
        const std::string tag = text.substr(i + 1, close - i - 1);
        bool known = true;
        TextStyle next = style;
        std::string kind;
        if (!tag.empty() && tag.front() == '/') {
            kind = tag.substr(1);
            auto it = open.end();
            // Does not stop at the first match, so the innermost open tag of this kind is the one
            // closed.
            for (auto search = open.begin(); search != open.end(); ++search) {
                if (search->kind == kind)
                    it = search;
            }
            if (it == open.end()) {
                known = false;
            } else {
                flush();
                // Undo this tag's change only, keeping what tags opened inside it set.
                TextStyle restored = style;
                if (kind == "b")
                    restored.bold = it->before.bold;
                else if (kind == "color")
                    restored.color = it->before.color;
                else if (kind == "size")
                    restored.size = it->before.size;
                else if (kind == "link")
                    restored.link = it->before.link;
                // With a color opened inside a b, closing the b first ends the bold but keeps the
                // colour, and the color tag stays open until its own end.
                style = restored;
                open.erase(it);
                i = close + 1;
                continue;
            }
        } else {
            const std::size_t eq = tag.find('=');
            kind = tag.substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : tag.substr(eq + 1);
            if (kind == "b" && eq == std::string::npos) {
                next.bold = true;
            } else if (kind == "color" && eq != std::string::npos) {
                auto color = parseColor(value);
                known = color.has_value();
                // A faded label fades its coloured text too: alpha 0.5 in the tag and 0.5 in the
                // base give 0.25. Using the base and not the current style keeps nested colours
                // from multiplying each other's alpha.
                if (color)
                    next.color = Vec4(Vec3(*color), color->a * base.color.a);
            } else if (kind == "size" && eq != std::string::npos) {
                auto size = parseSize(value);
                known = size.has_value();
                if (size)
                    next.size = *size;
            } else if (kind == "link" && eq != std::string::npos) {
                // A link's number is its index in out.links, taken before it is added, so the
                // first link is 0.
                next.link = static_cast<int>(out.links.size());
                out.links.push_back({next.link, unquote(value)});
            } else {
                known = false;
            }
        }
        if (!known) {
            // Keeps just the bracket as text and resumes right after it, so a real tag that starts
            // before the same closing bracket is still found.
            pending += '<';
            ++i;
            continue;
        }
        // The text gathered so far belongs to the old style, so it must go out before `style`
        // changes.
        flush();
        open.push_back({kind, style});
        style = next;
        i = close + 1;
    }
    // Sends out the text after the last tag; tags never closed simply last to the end.
    flush();
    return out;
}

}  // namespace engine
