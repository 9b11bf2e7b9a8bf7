#include <gtest/gtest.h>
TEST(MissileCreate, Placeholder) {}
