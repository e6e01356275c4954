#pragma once
#include "core/AppException.h"
#include "core/ReferenceRules.h"
#include "ui/ModalRunner.h"
#include "ui/ScreenHelpers.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <exception>
#include <functional>

// Helpers shared by the screen and operation tests.
namespace testsupport {

// What an operation answered: the refusal's message, "<failed> " + the
// failure's text, or "<accepted>" when it went through.
inline QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const TRefusal &r) {
        return r.message();
    } catch (const TAppException &e) {
        return QStringLiteral("<failed> ") + e.message();
    } catch (const std::exception &e) {
        return QStringLiteral("<failed> ") + QString::fromLocal8Bit(e.what());
    }
    return QStringLiteral("<accepted>");
}

// The first grid row whose column shows the text, or -1.
inline int rowWith(const QTableWidget *g, int col, const QString &text)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (const QTableWidgetItem *it = g->item(r, col); it && it->text() == text)
            return r;
    return -1;
}

// The same for a grid on a model: the shown text (Qt::DisplayRole).
inline int rowWith(const QTableView *g, int col, const QString &text)
{
    const QAbstractItemModel *m = g->model();
    for (int r = 0; m && r < m->rowCount(); ++r)
        if (m->index(r, col).data().toString() == text)
            return r;
    return -1;
}

// The shown texts of one column of a grid on a model, top to bottom.
inline QStringList columnTexts(const QTableView *g, int col)
{
    QStringList out;
    const QAbstractItemModel *m = g->model();
    for (int r = 0; m && r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString();
    return out;
}

// The texts of one column of rows a screen fills its grid from.
inline QStringList columnTexts(const screenui::TGridRows &rows, int col)
{
    QStringList out;
    for (const QVariantList &r : rows)
        out << r.at(col).toString();
    return out;
}

// Makes a row of a grid on a model current, as a click on the cell would.
inline void setCurrentCell(QTableView *g, int row, int col)
{
    g->setCurrentIndex(g->model()->index(row, col));
}

// The control a screen names so (objectName), searched among all its
// descendants; a missing one is reported as a warning and gives nullptr.
template <class T>
T *child(const QObject *parent, const QString &name)
{
    T *c = parent ? parent->findChild<T *>(name) : nullptr;
    if (!c)
        qWarning("no control named %s", qPrintable(name));
    return c;
}

// Nested modal screens are shown, not exec'd, and collected for the test.
class ModalCatcher {
public:
    ModalCatcher()
    {
        modal::setRunner([this](QDialog *d) {
            d->show();
            opened << d;
            return 0;
        });
    }
    ~ModalCatcher()
    {
        modal::setRunner({});
        for (const auto &d : opened)
            delete d.data();
    }
    ModalCatcher(const ModalCatcher &) = delete;
    ModalCatcher &operator=(const ModalCatcher &) = delete;

    template <class T>
    T *last() const
    {
        for (int i = int(opened.size()) - 1; i >= 0; --i)
            if (auto *t = qobject_cast<T *>(opened.at(i).data()))
                return t;
        return nullptr;
    }
    QList<QPointer<QDialog>> opened;
};

} // namespace testsupport
