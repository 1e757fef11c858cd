#pragma once
// Registration of the update service, without Qt in the way of `main`.
#include "shell/service.h"

namespace tolvek::services {
// Listens for the pages' "host://update" and "host://update-install" and answers every window.
shell::Service updater();
}  // namespace tolvek::services
