#pragma once
// Precompiled header of the ground library: no widgets.
#include <QtCore>
#include <QtSql>
#include <memory>
#include <optional>
#include <vector>
#include <functional>
