// The Qt headers nearly every translation unit includes, compiled once per build instead of once
// per source file (see QortaPrecompiled.cmake). Adding a header here never changes behaviour.
#pragma once

#include "PrecompiledCore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
