#pragma once
// Sits on a share button: a tap opens the system's share sheet with an invitation to download
// the game; further taps are ignored until the game has the focus again after the sheet. The
// button's caption says so meanwhile, so that an ignored tap is seen to be one.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace volandra {

class ShareLink : public engine::Component {
  public:
    /// The button on this object; set before the first frame.
    engine::Button* shareButton = nullptr;
    /// The button's caption (the first label on it or its children); set before the first
    /// frame, none when the button has no label.
    engine::Text* rotulo = nullptr;

    ShareLink() = default;
    ShareLink(const ShareLink&) = default;

    void start() override;
    void onApplicationFocus(bool hasFocus) override { isFocus = hasFocus; }

    /// Opens the share sheet (unless inside the editor), then waits until the focus is back.
    engine::Routine ShareTextInAnroid();

    static constexpr const char* kTitulo = "Share your high score";
    static constexpr const char* kAsunto = "Enjoy Volandra";
    /// The body is this, then the store page's address (setting "share.store_url").
    static constexpr const char* kCuerpo = "Download Volandra at \n\n";
    /// The button's caption while a share is under way, and after a tap it ignored.
    static constexpr const char* kRotuloCompartiendo = "Sharing...";
    static constexpr const char* kRotuloYaCompartiendo = "Still sharing...";

    bool sharing() const { return isProcessing; }

  private:
    void ShareText();
    void PonRotulo(const std::string& texto);

    /// Whether the application has the focus, as last reported; false until a report comes.
    bool isFocus = false;
    /// True while a share is under way.
    bool isProcessing = false;
    /// The caption the button had before the first frame, put back when a share ends.
    std::string rotuloReposo;
};

}  // namespace volandra
