// What the tests include on top of the common Qt headers (see QortaPrecompiled.cmake).
#pragma once

#include "PrecompiledQt.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest>
