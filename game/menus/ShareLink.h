#pragma once
// Sits on a share button: a tap opens the system's share sheet with an invitation to download
// the game; further taps are ignored until the game has the focus again after the sheet.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
}

namespace volandra {

class ShareLink : public engine::Component {
  public:
    /// The button on this object; set before the first frame.
    engine::Button* shareButton = nullptr;

    ShareLink() = default;
    ShareLink(const ShareLink&) = default;

    void start() override;
    void onApplicationFocus(bool hasFocus) override { isFocus = hasFocus; }

    /// Opens the share sheet (unless inside the editor), then waits until the focus is back.
    engine::Routine ShareTextInAnroid();

    static constexpr const char* kTitulo = "Share your high score";
    static constexpr const char* kAsunto = "Enjoy Volandra";
    /// The body is this, then the store page's address (setting "share.store_url").
    static constexpr const char* kCuerpo = "Downloat Volandra at \n\n";

    bool sharing() const { return isProcessing; }

  private:
    void ShareText();

    /// Whether the application has the focus, as last reported; false until a report comes.
    bool isFocus = false;
    /// True while a share is under way.
    bool isProcessing = false;
};

}  // namespace volandra
