// The headless runner under Node: the C library's environment is Node's own (the locale, HOME
// and XDG_DATA_HOME for the preferences' default place), not Emscripten's made-up one.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  for (const name in process.env) Module["ENV"][name] = process.env[name];
});
