#include "platform/x11/PointerTrail.h"

#include <gtest/gtest.h>

// Qt rounds 301 / 2 = 150.5 to 151, which 302 gives too: only the trail
// knows which pixel the event was at.
TEST(PointerTrail, FindsTheDevicePixelOfTheEventQtRounded) {
    platform::x11::PointerTrail trail(nullptr);
    trail.record(1000, {301, 201});
    trail.record(1000, {500, 400}); // a move in the same millisecond
    trail.record(1001, {302, 202});
    EXPECT_EQ(trail.find(1000, {151, 101}, 2.0), QPoint(301, 201));
    EXPECT_EQ(trail.find(1000, {250, 200}, 2.0), QPoint(500, 400));
    EXPECT_EQ(trail.find(1001, {151, 101}, 2.0), QPoint(302, 202));
    EXPECT_EQ(trail.find(999, {151, 101}, 2.0), std::nullopt);  // an event it never saw
    EXPECT_EQ(trail.find(1000, {900, 900}, 2.0), std::nullopt); // nowhere near
    // Older events give way to newer ones once the trail is full.
    for (unsigned long t = 2000; t < 2100; ++t)
        trail.record(t, {int(t), 0});
    EXPECT_EQ(trail.find(1000, {151, 101}, 2.0), std::nullopt);
    EXPECT_EQ(trail.find(2099, {2099, 0}, 1.0), QPoint(2099, 0));
}
