#pragma once
class QApplication;
namespace tolvek::shell {
// Must run before QApplication exists.
void register_schemes();
int run_main_window(QApplication& app);
}  // namespace tolvek::shell
