#pragma once
#include "ui/ScreenHelpers.h"

#include <QAbstractTableModel>
#include <QStringList>

// Rows held as fetched and formatted only when a cell is painted: filling a
// list of thousands of students costs one reset, not one item per cell.
// Shown text follows screenui::gridText; the raw value is under Qt::UserRole.
// Sorting stays with the screens (their ORDER BY): the model never reorders.
class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGridModel(const QStringList &headers, QObject *parent = nullptr);

    // Replaces every row at once; short rows show empty cells.
    void setRows(screenui::TGridRows rows);
    const screenui::TGridRows &rows() const { return m_rows; }
    // The raw value of a cell, or an invalid QVariant outside the rows.
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QStringList m_headers;
    screenui::TGridRows m_rows;
};
