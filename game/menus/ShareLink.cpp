/*
 * A click reaches ShareText, which starts the routine ShareTextInAnroid or, while isProcessing is
 * set, only changes the caption. The routine holds that flag across its wait for focus, then
 * clears it and puts back the caption saved in start().
 */
#include "game/menus/ShareLink.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/Settings.h"
#include "engine/services/ShareSheet.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace volandra {

void ShareLink::start() {
    shareButton = gameObject().getComponent<engine::Button>();
    if (shareButton)
        shareButton->addListener([this] { ShareText(); });
    rotulo = gameObject().getComponentInChildren<engine::Text>(true);
    if (rotulo)
        rotuloReposo = rotulo->text;
}

void ShareLink::ShareText() {
    if (!isProcessing)
        startRoutine(ShareTextInAnroid());
    else
        PonRotulo(kRotuloYaCompartiendo);
}

void ShareLink::PonRotulo(const std::string& texto) {
    if (rotulo)
        rotulo->text = texto;
}

engine::Routine ShareLink::ShareTextInAnroid() {
    isProcessing = true;
    PonRotulo(kRotuloCompartiendo);
    engine::Services& servicios = services();
    // With no OS service the sheet is still tried; in the editor only the sheet is skipped, and
    // the flag, caption and wait still apply.
    if (!(servicios.os && servicios.os->isEditor())) {
        const std::string tienda =
            servicios.settings ? servicios.settings->get("share.store_url") : std::string();
        if (servicios.share)
            servicios.share->share(kAsunto, kCuerpo + tienda, kTitulo);
        else
            log().warning("share: this program has no share sheet");
    }
    // isFocus holds the last reported state, so until a true report comes the routine stays
    // suspended and taps start no new share.
    co_await engine::until([this] { return isFocus; });
    isProcessing = false;
    PonRotulo(rotuloReposo);
}

}  // namespace volandra
