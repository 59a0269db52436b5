#include <gtest/gtest.h>

#include "ui/web/page_trust.h"

namespace {

TEST(TrustedPages, OnlyTheServicesOriginsTheSkinsFilesAndTheCachedPage)
{
    Deployment deployment;
    deployment.web_http = "http://web.test:8080";
    deployment.secure_http = "http://Secure.test";
    deployment.secure_https = "https://secure.test:8443";
    TrustedPages pages(deployment, "/opt/my skins/Kalvo", "/home/u/.local/share/kalvo/Cache/main.html");

    for (const char* trusted :
        {"http://web.test:8080/live/index.php?user=a", "http://secure.test/live/tab.php",
            "http://SECURE.test:80/x", "https://secure.test:8443/live/register.php",
            "file:///opt/my%20skins/Kalvo/login.html?u=a&p=b", "file:///opt/my%20skins/Kalvo/sub/page.html",
            "file:///home/u/.local/share/kalvo/Cache/main.html?user=a&pass=D"})
        EXPECT_TRUE(pages.trusts(trusted)) << trusted;
    for (const char* foreign : {"http://web.test:8081/", "https://web.test:8080/", "http://secure.test:8443/",
             "http://evil.test/?http://web.test:8080/", "http://web.test:8080@evil.test/",
             "file:///opt/my%20skins/Kalvo/../../../etc/passwd", "file:///opt/my%20skins/KalvoX/page.html",
             "file:///home/u/.local/share/kalvo/Cache/other.html", "file://host/opt/my%20skins/Kalvo/a.html",
             "data:text/html,<p>", "about:blank", "", "not an address"})
        EXPECT_FALSE(pages.trusts(foreign)) << foreign;

    EXPECT_EQ(pages.script_patterns(),
        (std::vector<std::string>{"http://web.test/*", "http://secure.test/*", "https://secure.test/*",
            "file:///opt/my%20skins/Kalvo/*", "file:///home/u/.local/share/kalvo/Cache/*"}));
}

} // namespace
