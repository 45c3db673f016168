/*
 * Runs a share as a routine guarded by isProcessing: the tap handler starts one only while the
 * flag is clear, and the routine holds it until the focus is reported. Inside the editor the sheet
 * is skipped, but the wait still takes place.
 */
#include "game/menus/ShareLink.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/Settings.h"
#include "engine/services/ShareSheet.h"
#include "engine/ui/Button.h"

namespace volandra {

void ShareLink::start() {
    shareButton = gameObject().getComponent<engine::Button>();
    if (shareButton)
        shareButton->addListener([this] { ShareText(); });
}

void ShareLink::ShareText() {
    if (!isProcessing)
        startRoutine(ShareTextInAnroid());
}

engine::Routine ShareLink::ShareTextInAnroid() {
    isProcessing = true;
    engine::Services& servicios = services();
    if (!(servicios.os && servicios.os->isEditor())) {
        // With no settings service the body ends after kCuerpo, with no address.
        const std::string tienda =
            servicios.settings ? servicios.settings->get("share.store_url") : std::string();
        if (servicios.share)
            servicios.share->share(kAsunto, kCuerpo + tienda, kTitulo);
        else
            log().warning("share: this program has no share sheet");
    }
    co_await engine::until([this] { return isFocus; });
    isProcessing = false;
}

}  // namespace volandra
