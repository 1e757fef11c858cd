#pragma once
// Builder::build's Qt half. Qt-free declaration.
#include "shell/app.h"

namespace tolvek::shell::qt {

// Creates the QApplication and the application object and runs its start-up steps; fails when an
// application exists already or a step fails (then nothing is shown).
BuildResult build_app(const Builder& builder, Context context);

}  // namespace tolvek::shell::qt
