/*
 * Keeps one function-local runner that run() calls instead of exec() whenever one is set.
 */
#include "ui/ModalRunner.h"

#include <QDialog>

namespace {
modal::Runner &current()
{
    static modal::Runner r;
    return r;
}
} // namespace

namespace modal {

int run(QDialog *dialog)
{
    if (current())
        return current()(dialog);
    return dialog->exec();
}

void setRunner(Runner runner) { current() = std::move(runner); }

} // namespace modal
