// The desktop's share: the mailto: address the mail composer is opened on.

#include <gtest/gtest.h>

#include "engine/platform/DesktopShareSheet.h"

namespace {

TEST(DesktopShareSheet, MailtoAddressEscapesEveryReservedByteAndWritesLineBreaksAsCrLf) {
    struct Case {
        std::string subject, body, address;
    } cases[] = {
        {"Enjoy Volandra", "Download Volandra at \n\nhttps://store.test/app?id=a&b=c",
         "mailto:?subject=Enjoy%20Volandra&body=Download%20Volandra%20at%20%0D%0A%0D%0Ahttps%3A%2F%"
         "2Fstore.test%2Fapp%3Fid%3Da%26b%3Dc"},
        {"", "", "mailto:?subject=&body="},
        // Nothing can end the address early or add a header: & = ? # % and CR LF are escaped.
        {"a&cc=x@y", "1\r\n2#%", "mailto:?subject=a%26cc%3Dx%40y&body=1%0D%0A2%23%25"},
        {"\xc3\xb1", "-._~", "mailto:?subject=%C3%B1&body=-._~"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::DesktopShareSheet::mailtoAddress(c.subject, c.body), c.address);
}

}  // namespace
