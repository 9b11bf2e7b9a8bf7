// Fixtures hand the client launch settings of their own (ClientFreshState): once a test ends
// its record is gone, so the client's pointer to it is dropped after every test of this program.
#include <gtest/gtest.h>

#include "client/core/client_main.h"

namespace
{
class DropLaunchSettings : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override { ClientSetLaunchSettings(nullptr); }
};

const bool sInstalled = []
{
    testing::UnitTest::GetInstance()->listeners().Append(new DropLaunchSettings);
    return true;
}();
} // namespace
