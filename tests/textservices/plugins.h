// The text-services plug-ins a test suite loads as the player does: by file
// name from the private plug-in folder, kept loaded until the suite ends.
#pragma once

#include "platform/cfbundle.h"
#include "platform/cfstring.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace plugintest {

struct loadedplugins {
    std::vector<CFBundleRef> bundles;

    void load(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            CFBundleRef b = CFBundleCreateWithFile(privateframeworkfile(name));
            ASSERT_NE(b, nullptr) << name;
            ASSERT_TRUE(CFBundleLoadExecutable(b)) << name;
            bundles.push_back(b);
        }
    }
    void release() {
        for (CFBundleRef b : bundles) CFRelease(b);
        bundles.clear();
    }

    // The function of that name in whichever plug-in exports it.
    template <class F> F fn(const char* name) const {
        CFStringRef n = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
        void* found = nullptr;
        for (CFBundleRef b : bundles)
            if (!found) found = CFBundleGetFunctionPointerForName(b, n);
        CFRelease(n);
        EXPECT_NE(found, nullptr) << name;
        return reinterpret_cast<F>(found);
    }
};

} // namespace plugintest
