// What the widget-linking test programs parse in every batch: the widget set
// and GoogleTest.
#include "widgets.h"

#include <gtest/gtest.h>
