#!/usr/bin/env bash
# The layer check on a small tree of its own: a clean tree passes, and each kind of include that
# breaks the layers, added alone, fails with a line naming the file and what it included.
# Usage: check-layers-test.sh PATH-TO-check-layers
set -uo pipefail
check="${1:?usage: $0 PATH-TO-check-layers}"
tree="$(mktemp -d "${TMPDIR:-/tmp}/check-layers-XXXXXX")"
trap 'rm -rf "$tree"' EXIT

passed=0
failed=0
report() {  # NAME OK
  if [[ "$2" == ok ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1"
  fi
}

# core at the bottom; physics and render on core; ui on render (and so on core).
mkdir -p "$tree"/engine/{core,physics/internal,render,ui} "$tree"/game "$tree"/app
echo 'set(VOLANDRA_ENGINE_LAYERS core physics:core render:core ui:render)' >"$tree/CMakeLists.txt"
printf '#pragma once\n#include <vector>\n' >"$tree/engine/core/Math.h"
printf '#include "engine/core/Math.h"\n' >"$tree/engine/physics/World.cpp"
printf '#pragma once\n#include "engine/core/Math.h"\n' >"$tree/engine/physics/internal/Impl.h"
printf '#include "engine/physics/internal/Impl.h"\n' >"$tree/engine/physics/Step.cpp"
printf '#include "engine/core/Math.h"\n#include <epoxy/gl.h>\n' >"$tree/engine/render/Batch.cpp"
# ui may use core through render; a commented-out include is not an include.
printf '#include "engine/render/Batch.h"\n#include "engine/core/Math.h"\n// #include "game/X.h"\n' \
  >"$tree/engine/ui/Button.cpp"
printf '#include "engine/ui/Button.h"\n#include "engine/physics/World.h"\n#include <string>\n' \
  >"$tree/game/Juego.cpp"

# The server: the program over admin over http over protocol over verify over store over
# metrics; the settings are everyone's.
mkdir -p "$tree"/server/{admin,http,protocol,verify,store,metrics}
printf '#pragma once\n#include <atomic>\n' >"$tree/server/metrics/Counter.h"
printf '#pragma once\n#include "server/metrics/Counter.h"\n' >"$tree/server/store/Store.h"
printf '#include "server/metrics/Counter.h"\n#include "server/ServerSettings.h"\n' \
  >"$tree/server/admin/Listener.cpp"
printf '#include "server/store/Store.h"\n#include "server/ServerSettings.h"\n#include "common/P.h"\n' \
  >"$tree/server/protocol/Service.cpp"
printf '#include "server/protocol/Service.h"\n#include "server/store/Store.h"\n#include "server/ServerSettings.h"\n' \
  >"$tree/server/http/Front.cpp"
printf '#include "server/http/Front.h"\n#include "server/ServerSettings.h"\n#include "cli/F.h"\n' \
  >"$tree/server/Server.cpp"

out="$("$check" "$tree" 2>&1)"
status=$?
[[ $status -eq 0 ]] && report "a clean tree passes" ok || report "a clean tree passes ($out)" no

# NAME | FILE | CONTENT | what the failure line must say
cases=(
  "an area includes one above it|engine/core/Up.h|#include \"engine/ui/Button.h\"|engine/core/Up.h:1: engine/core includes engine/ui/Button.h"
  "an area includes a sibling|engine/physics/Draw.cpp|#include \"engine/render/Batch.h\"|engine/physics/Draw.cpp:1: engine/physics includes engine/render/Batch.h"
  "angle brackets count too|engine/render/Ui.cpp|#include <engine/ui/Button.h>|engine/render/Ui.cpp:1: engine/render includes engine/ui/Button.h"
  "an area reaches another's internals|engine/ui/Peek.cpp|  #  include \"engine/physics/internal/Impl.h\"|engine/ui/Peek.cpp:1: engine/ui includes engine/physics/internal/Impl.h"
  "the engine includes the game|engine/render/Hud.cpp|#include \"game/Juego.h\"|engine/render/Hud.cpp:1: engine/render includes game/Juego.h"
  "the engine includes a program|engine/core/Main.h|#include \"app/common/Flags.h\"|engine/core/Main.h:1: engine/core includes app/common/Flags.h"
  "a folder of engine/ off the layer line|engine/net/Socket.cpp|#include \"engine/core/Math.h\"|engine/net/: not an area of the layer line"
  "the game includes SDL|game/Ventana.cpp|#include <SDL2/SDL.h>|game/Ventana.cpp:1: game/ includes SDL2/SDL.h directly"
  "the game includes SDL's flat header|game/Teclas.h|#include <SDL.h>|game/Teclas.h:1: game/ includes SDL.h directly"
  "the game includes GL|game/Dibujo.cpp|#include <epoxy/gl.h>|game/Dibujo.cpp:1: game/ includes epoxy/gl.h directly"
  "the game includes Bullet|game/Fisica.cpp|#include <btBulletDynamicsCommon.h>|game/Fisica.cpp:1: game/ includes btBulletDynamicsCommon.h directly"
  "the game includes SQLite|game/Datos.cpp|#include <sqlite3.h>|game/Datos.cpp:1: game/ includes sqlite3.h directly"
  "the game includes curl|game/Red.cpp|#include <curl/curl.h>|game/Red.cpp:1: game/ includes curl/curl.h directly"
  "the game includes physics internals|game/Truco.cpp|#include \"engine/physics/internal/Impl.h\"|game/Truco.cpp:1: game/ includes engine/physics/internal/Impl.h"
  "a server room includes one above it|server/store/Up.cpp|#include \"server/protocol/Service.h\"|server/store/Up.cpp:1: server/store includes server/protocol/Service.h"
  "the verifiers use the protocol's room|server/verify/Up.cpp|#include \"server/protocol/Service.h\"|server/verify/Up.cpp:1: server/verify includes server/protocol/Service.h"
  "the metrics include a room above|server/metrics/Up.cpp|#include \"server/store/Store.h\"|server/metrics/Up.cpp:1: server/metrics includes server/store/Store.h"
  "the front includes the admin pages|server/http/Admin.cpp|#include \"server/admin/Listener.h\"|server/http/Admin.cpp:1: server/http includes server/admin/Listener.h"
  "a server room includes the program|server/http/Top.cpp|#include \"server/Server.h\"|server/http/Top.cpp:1: server/http includes server/Server.h"
  "a folder of server/ that is no room|server/net/Socket.cpp|#include \"server/store/Store.h\"|server/net/: not a room of the server"
  "the server includes the engine|server/protocol/Log.cpp|#include \"engine/core/Log.h\"|server/protocol/Log.cpp:1: server/ includes engine/core/Log.h"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name file content expected <<<"$entry"
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$content" >"$tree/$file"
  out="$("$check" "$tree" 2>&1)"
  status=$?
  if [[ $status -eq 1 && "$out" == *"$expected"* ]]; then
    report "$name" ok
  else
    report "$name (status $status, output: $out)" no
  fi
  rm -f "$tree/$file"
  rmdir "$tree/engine/net" "$tree/server/net" 2>/dev/null || true
done

# The layer line itself: an area on one named after it, and no line at all.
cp "$tree/CMakeLists.txt" "$tree/CMakeLists.keep"
echo 'set(VOLANDRA_ENGINE_LAYERS core ui:render render:core physics:core)' >"$tree/CMakeLists.txt"
out="$("$check" "$tree" 2>&1)"
status=$?
[[ $status -eq 2 && "$out" == *"'ui' is on 'render'"* ]] && report "an area on a later one" ok ||
  report "an area on a later one (status $status, output: $out)" no
echo 'project(X)' >"$tree/CMakeLists.txt"
out="$("$check" "$tree" 2>&1)"
status=$?
[[ $status -eq 2 ]] && report "no layer line" ok || report "no layer line (status $status)" no
mv "$tree/CMakeLists.keep" "$tree/CMakeLists.txt"

echo "check-layers: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
