#pragma once
// Precompiled header of the ground library: the headers most of its sources
// include, no widgets. Kept small: loading a large one costs more than it saves.
#include <QString>
#include <QStringList>
#include <QList>
#include <QByteArray>
#include <QVariant>
#include <QVariantMap>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlError>
#include <memory>
#include <functional>
#include <optional>
