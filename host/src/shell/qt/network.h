#pragma once
// The program's one network access manager, shared by the page's Http module, downloads and
// the update service. It belongs to the application: made at first use on the main thread and
// ended before the application object goes, with every request still running aborted and its
// handlers cut off first, so none of them runs on what is already gone.
class QNetworkAccessManager;

namespace tolvek::shell::qt {

// Main thread only, while the application runs.
QNetworkAccessManager& network();
// Called by the application as it ends; later requests are not made.
void end_network();

}  // namespace tolvek::shell::qt
