/*
 * Table model over in-memory rows of QVariant lists with a fixed header list. setRows swaps the
 * whole row set inside one model reset. value() bounds-checks a cell, and data() derives the
 * display text, the raw value and the alignment from that same cell each time a view asks.
 */
#include "ui/GridModel.h"

namespace {
// Only Double and Float count, so integer and text cells keep the view's default alignment.
bool isDecimal(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}
} // namespace

TGridModel::TGridModel(const QStringList &headers, QObject *parent) : QAbstractTableModel(parent), m_headers(headers) {}

void TGridModel::setRows(screenui::TGridRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QVariant TGridModel::value(int row, int column) const
{
    // Columns are bounded by the headers, not by the row's width: values past the last header are
    // never shown.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size())
        return {};
    const QVariantList &values = m_rows.at(row);
    return column < values.size() ? values.at(column) : QVariant();
}

int TGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return screenui::gridText(value(index.row(), index.column()));
    case Qt::UserRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (isDecimal(value(index.row(), index.column())))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    // Vertical headers and other roles fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
