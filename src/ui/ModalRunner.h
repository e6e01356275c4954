#pragma once
#include <functional>

class QDialog;

// Screens open their nested modal screens through here, so tests can replace
// exec() by show() and drive the nested screen themselves.
namespace modal {

// Runs the dialog modally (exec) unless a test installed another runner.
// The caller must not touch the dialog afterwards when it has
// Qt::WA_DeleteOnClose.
int run(QDialog *dialog);

using Runner = std::function<int(QDialog *)>;
// Installs a runner; an empty one restores exec().
void setRunner(Runner runner);

} // namespace modal
