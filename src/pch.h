#pragma once
// Precompiled header: the heavy, stable headers used across the code base.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtSql>
#include <memory>
#include <optional>
#include <vector>
#include <functional>
