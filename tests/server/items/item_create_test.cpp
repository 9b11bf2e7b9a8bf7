#include <gtest/gtest.h>
TEST(ItemCreatePlaceholder, Builds) {}
