// Flocks of boids: the rules on boids at known places, the limit box over
// a long run, separation in a small flock, the block reader's errors, the
// round trip and copies.
#include "sg/SceneTestSupport.h"

#include "core/Random.h"
#include "sg/flock/Boid.h"
#include "sg/flock/Flock.h"
#include "sg/flock/FlockSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <vector>

namespace {

// The body is wrapped in a DefaultLighting block, so the FlockSystem under test comes out as the
// first child of the returned root.
std::unique_ptr<SG::Group> parse(const std::string& body)
{
    return std::unique_ptr<SG::Group>(scenetest::parse("DefaultLighting {\n" + body + "}\n"));
}

// Yields null when there is no root, when the root has no children, or when its first child is not
// a FlockSystem.
SG::FlockSystem* flockSystemOf(SG::Group* root)
{
    return root && root->children.first ? dynamic_cast<SG::FlockSystem*>(static_cast<SG::Group*>(root->children.first->value))
                                        : nullptr;
}

// A boid placed by hand, appended to the flock.
SG::Boid* place(SG::FlockSystem& system, SG::Flock& flock, Vector3 position, Vector3 velocity)
{
    // spawnBoid's own start is overwritten, and speed is set to the velocity's length so the two
    // agree as the rules expect.
    SG::Boid* boid = system.spawnBoid(flock);
    boid->position = position;
    boid->velocity = velocity;
    boid->speed = velocity.length();
    return boid;
}

// Flocks are walked in index order and each flock's boids along their next links, so the order is
// the same from call to call.
std::vector<const SG::Boid*> boidsOf(const SG::FlockSystem& system)
{
    std::vector<const SG::Boid*> all;
    for (int f = 0; f < system.flockCount(); ++f)
        for (const SG::Boid* b = system.getFlock(f)->boids; b; b = b->next)
            all.push_back(b);
    return all;
}

// Flock 0 has six default boids and flock 1 has three, the first of them with every field set; the
// limit box spans x −10..10, y −4..4 and z −10..10.
const char* const twoFlocks =
    "FlockSystem {\nName \"birds\"\nMaxSpeed 0.4\nDesiredSpeed 0.2\nSeparationDistance 1.5\n"
    "DefaultPerceptionRange 8\nLimits -10 -4 -10 10 4 10\nNumFlocks 2\n"
    "Flock {\nFlockID 0\nBoid {\n}\nBoid {\n}\nBoid {\n}\nBoid {\n}\nBoid {\n}\nBoid {\n}\n}\n"
    "Flock {\nFlockID 1\nBoid {\nBoidID 7\nPosition 1 2 3\nVelocity 0.1 0 0.2\nOrientation 5 6 7\n"
    "PerceptionRange 12\n}\nBoid {\n}\nBoid {\n}\n}\n}\n";

TEST(FlockSystem, BoidsStayInsideTheirLimits)
{
    // A fixed seed makes the random starts, and so the whole run, repeat.
    seedRandom(17);
    auto tree = parse(twoFlocks);
    SG::FlockSystem* system = flockSystemOf(tree.get());
    ASSERT_TRUE(system);
    ASSERT_EQ(boidsOf(*system).size(), 9u);
    // Ten seconds at 60 frames a second.
    for (int frame = 0; frame < 600; ++frame) {
        // The time fed in is the frame number over 60, in seconds.
        tree->update(frame / 60.0f);
        for (const SG::Boid* b : boidsOf(*system)) {
            ASSERT_TRUE(std::isfinite(b->position.x) && std::isfinite(b->position.y) && std::isfinite(b->position.z));
            ASSERT_TRUE(b->position.x >= -10 && b->position.x <= 10) << frame << ' ' << b->position.x;
            ASSERT_TRUE(b->position.y >= -4 && b->position.y <= 4) << frame << ' ' << b->position.y;
            ASSERT_TRUE(b->position.z >= -10 && b->position.z <= 10) << frame << ' ' << b->position.z;
            // The speed may exceed MaxSpeed 0.4 only by a float tolerance of 1e-5.
            ASSERT_LE(b->speed, 0.4f + 1e-5f);
            ASSERT_TRUE(std::isfinite(b->orientation.x) && std::isfinite(b->orientation.z));
        }
    }
}

TEST(FlockSystem, SeparationKeepsAMinimumDistanceInASmallFlock)
{
    // Mates farther than SeparationDistance are pushed off harder than
    // cohesion pulls them in, so a flock that starts apart stays apart.
    for (unsigned seed : {1u, 5u, 99u}) {
        seedRandom(seed);
        SG::FlockSystem system(-1, 1);
        system.setLimits(Vector3(-20, -20, -20), Vector3(20, 20, 20));
        system.setSeparationDistance(2.0f);
        system.setMaxSpeed(0.3f);
        system.setDesiredSpeed(0.2f);
        SG::Flock& flock = *system.addFlock();
        // Four boids 3 apart along x, more than the separation distance of 2, all moving +z at the
        // desired speed of 0.2.
        for (int i = 0; i < 4; ++i)
            place(system, flock, Vector3(3.0f * i, 0, 0), Vector3(0, 0, 0.2f));
        // The smallest pair distance seen over all 600 frames; it must stay above the separation
        // distance for each seed.
        float nearest = 1e9f;
        for (int frame = 0; frame < 600; ++frame) {
            system.updateSelf(0.0f);
            std::vector<const SG::Boid*> all = boidsOf(system);
            for (size_t i = 0; i < all.size(); ++i)
                for (size_t j = i + 1; j < all.size(); ++j)
                    nearest = std::min(nearest, all[i]->position.distance(all[j]->position));
        }
        EXPECT_GT(nearest, 2.0f) << seed;
    }
}

TEST(FlockSystem, RulesOnBoidsAtKnownPlaces)
{
    SG::FlockSystem system(-1, 2);
    SG::Flock& own = *system.addFlock();
    SG::Flock& other = *system.addFlock();
    SG::Boid* a = place(system, own, Vector3(0, 0, 0), Vector3(0, 0, 0));
    SG::Boid* b = place(system, own, Vector3(1, 0, 0), Vector3(0, 0, 1));

    // A mate 1.0 away, closer than 2: pulled towards it, ratio 0.5 clamped to 0.1.
    a->nearestMate = b;
    a->nearestMateDistance = 1.0f;
    Vector3 toward = a->separation(system);
    EXPECT_NEAR(toward.x, 0.1f, 1e-6f);
    EXPECT_NEAR(toward.y, 0.0f, 1e-6f);
    // At 3 away, beyond the separation distance, the result flips to −0.1, away from b; at exactly
    // 2 it is zero.
    b->position = Vector3(3, 0, 0);
    a->nearestMateDistance = 3.0f;
    EXPECT_NEAR(a->separation(system).x, -0.1f, 1e-6f);
    a->nearestMateDistance = 2.0f;
    EXPECT_EQ(a->separation(system).length(), 0.0f);
    // With b moving +z at speed 1, alignment gives 0.05 along z.
    Vector3 along = a->alignment(system);
    EXPECT_NEAR(along.z, 0.05f, 1e-6f);

    // Another flock's boid: not fled inside KeepAwayDistance, fled beyond it.
    SG::Boid* e = place(system, other, Vector3(0, 0, 4), Vector3(0, 0, 0));
    a->nearestEnemy = e;
    a->nearestEnemyDistance = 4.0f;
    EXPECT_EQ(a->avoidance(system).length(), 0.0f);
    e->position = Vector3(0, 0, 10);
    a->nearestEnemyDistance = 10.0f;
    // An enemy 10 away along +z gives an avoidance of −10 along z, away from it.
    EXPECT_NEAR(a->avoidance(system).z, -10.0f, 1e-5f);

    // Faster than DesiredSpeed and alone: pushed against its motion by at most MaxUrgency.
    a->velocity = Vector3(0, 0, 1);
    a->speed = 1.0f;
    Vector3 cruise = a->cruising(system);
    EXPECT_LT(cruise.z, 0.0f);
    EXPECT_NEAR(cruise.length(), 0.1f, 1e-5f);
}

TEST(FlockSystem, OneUpdateOfALoneBoid)
{
    const struct {
        Vector3 position, velocity;
        float x, vxSign;
    } walls[] = {
        {{0.95f, 0, 0}, {0.1f, 0, 0}, 1.0f, -1.0f},
        {{-0.95f, 0, 0}, {-0.1f, 0, 0}, -1.0f, 1.0f},
    };
    // Each case puts a boid 0.05 short of a wall at ±1 and moving towards it at 0.1; after one
    // step it must sit exactly on the wall with its x velocity reversed.
    for (const auto& wall : walls) {
        seedRandom(3);
        SG::FlockSystem system(-1, 1);
        SG::Flock& flock = *system.addFlock();
        SG::Boid* boid = place(system, flock, wall.position, wall.velocity);
        system.updateSelf(0.0f);
        EXPECT_FLOAT_EQ(boid->position.x, wall.x);
        EXPECT_GT(boid->velocity.x * wall.vxSign, 0.0f);
    }

    // The vertical velocity keeps 30 %; a far enemy is fled no faster than MaxChange.
    seedRandom(3);
    SG::FlockSystem system(-1, 2);
    system.setLimits(Vector3(-50, -50, -50), Vector3(50, 50, 50));
    system.setMaxSpeed(5.0f);
    SG::Boid* boid = place(system, *system.addFlock(), Vector3(0, 0, 0), Vector3(0, 0.5f, 0));
    place(system, *system.addFlock(), Vector3(0, 0, 20), Vector3(0, 0, 0));
    // Only flock 0 is updated, so only the first boid moves; its one enemy is the boid of the
    // second flock at z = 20.
    system.getFlock(0)->update(system);
    EXPECT_EQ(boid->enemyCount, 1);
    Vector3 change = boid->velocity;
    // Dividing y by 0.3 undoes the kept 30 % and subtracting 0.5 removes the old vertical speed,
    // leaving the change alone: of length 0.1, the limit, and pointing away from the enemy at +z.
    change.y = change.y / 0.3f - 0.5f;
    EXPECT_NEAR(change.length(), 0.1f, 1e-5f);
    EXPECT_LT(change.z, 0.0f);
}

TEST(FlockSystem, OrientationFromTheMotion)
{
    SG::FlockSystem system(-1, 0);
    const struct {
        Vector3 velocity, oldVelocity;
        // Expected angles are in degrees, converted from radians with 57.29578.
        float pitch, yaw, roll;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 1}, 0.0f, 0.0f, 0.0f},
        {{1, 0, 0}, {1, 0, 0}, 0.0f, 90.0f, 0.0f},
        {{0, 1, 1}, {0, 1, 1}, -45.0f, 0.0f, 0.0f},
        // Turning towards +x: the roll keeps its offset of 0.63661975.
        {{0, 0, 1}, {-1, 0, 1}, 0.0f, 0.0f, (0.63661975f - std::atan2(9.81f, 1.0f)) * 57.29578f},
    };
    for (const auto& c : cases) {
        // A fresh boid for each case, so no orientation carries over between cases.
        SG::Boid boid;
        boid.velocity = c.velocity;
        boid.oldVelocity = c.oldVelocity;
        boid.computeOrientation(system);
        EXPECT_NEAR(boid.orientation.x, c.pitch, 1e-3f);
        EXPECT_NEAR(boid.orientation.y, c.yaw, 1e-3f);
        EXPECT_NEAR(boid.orientation.z, c.roll, 1e-3f);
    }
    // A boid at rest keeps the orientation it had.
    SG::Boid still;
    still.orientation = Vector3(5, 6, 7);
    still.oldVelocity = Vector3(1, 0, 0);
    still.computeOrientation(system);
    EXPECT_EQ(still.orientation.x, 5.0f);
    EXPECT_EQ(still.orientation.y, 6.0f);
    EXPECT_EQ(still.orientation.z, 7.0f);
}

// Forty-five boids packed into a box of ±1 all see one another, so each counts 44 mates, and their
// velocities must stay finite.
TEST(FlockSystem, ManyMatesInSight)
{
    seedRandom(11);
    SG::FlockSystem system(-1, 1);
    system.setLimits(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    SG::Flock& flock = *system.addFlock();
    for (int i = 0; i < 45; ++i)
        system.spawnBoid(flock);
    system.updateSelf(0.0f);
    for (const SG::Boid* b = flock.boids; b; b = b->next) {
        EXPECT_EQ(b->mateCount, 44);
        EXPECT_TRUE(std::isfinite(b->velocity.x));
    }
}

TEST(FlockSystem, BlockErrors)
{
    const struct {
        std::string block;
        const char* message;
    } errors[] = {
        {"FlockSystem {\nBogus 1\n}\n", "Unknown FlockSystem token: Bogus 1"},
        {"FlockSystem {\nNumFlocks 1\nFlock {\nBogus\n}\n}\n", "Unknown Flock token: Bogus"},
        {"FlockSystem {\nNumFlocks 1\nFlock {\nBoid {\nBogus\n}\n}\n}\n", "Unknown Boid token: Bogus"},
    };
    // Each block must throw a runtime_error carrying exactly the expected message; a parse that
    // returns instead is a failure.
    for (const auto& error : errors) {
        try {
            parse(error.block);
            ADD_FAILURE() << error.block;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), error.message);
        }
    }

    // A flock with no room is read and dropped; a second flock may take id 0.
    auto tree = parse("FlockSystem {\nNumFlocks 2\nFlock {\nBoid {\n}\n}\nFlock {\nFlockID 0\nBoid {\n"
                      "PerceptionRange none\n}\n}\nFlock {\nBoid {\n}\n}\nLimits 0 0 0 nan 1 1\n}\n");
    SG::FlockSystem* system = flockSystemOf(tree.get());
    ASSERT_TRUE(system);
    ASSERT_EQ(system->flockCount(), 2);
    EXPECT_EQ(system->getFlock(1)->flockID, 0);
    EXPECT_EQ(system->getFlock(1)->boids->perceptionRange, 1.0f);
    EXPECT_EQ(system->limitsMax.x, 1.0f);
    // The system read from this faulty block must still survive an update.
    tree->update(0.0f);
}

// A FlockID may name a flock read later; one that names no flock once the
// whole block is read is logged and the flock keeps its own place.
TEST(FlockSystem, FlockIdsAreCheckedOnceEveryFlockIsRead)
{
    const struct {
        const char* flocks;
        std::vector<int> ids;
        // A null expects no "names no flock" message at all; otherwise the given text must appear
        // in the log.
        const char* logged; // or null
    } cases[] = {
        {"Flock {\nFlockID 1\n}\nFlock {\nFlockID 0\n}\n", {1, 0}, nullptr},
        {"Flock {\nFlockID 1\n}\n", {0}, "FlockSystem: FlockID 1 names no flock; flock 0 keeps its own place"},
        {"Flock {\n}\nFlock {\nFlockID -1\n}\n", {0, 1}, "FlockSystem: FlockID -1 names no flock; flock 1 keeps its own place"},
        {"Flock {\nFlockID 7\n}\nFlock {\nFlockID 7\n}\n", {0, 1}, "FlockID 7 names no flock; flock 1 keeps"},
    };
    for (const auto& c : cases) {
        scenetest::LogCapture log;
        // Every case declares room for two flocks, so the id checks run with two slots.
        auto tree = parse(std::string("FlockSystem {\nNumFlocks 2\n") + c.flocks + "}\n");
        SG::FlockSystem* system = flockSystemOf(tree.get());
        ASSERT_TRUE(system) << c.flocks;
        ASSERT_EQ(system->flockCount(), int(c.ids.size())) << c.flocks;
        for (int i = 0; i < system->flockCount(); ++i)
            EXPECT_EQ(system->getFlock(i)->flockID, c.ids[size_t(i)]) << c.flocks;
        std::string text = log.text();
        if (c.logged)
            EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("names no flock"), std::string::npos) << text;
        // Each system must still survive an update after the id checks.
        tree->update(0.0f);
    }
}

TEST(FlockSystem, WriteThenReadKeepsTheFlocks)
{
    seedRandom(23);
    auto tree = parse(twoFlocks);
    SG::FlockSystem* system = flockSystemOf(tree.get());
    ASSERT_TRUE(system);
    // Flock 0's six boids must show up in the written text as a NumBoids line with a tab.
    std::string first = scenetest::written(*system);
    EXPECT_NE(first.find("NumBoids\t6\n"), std::string::npos) << first;
    auto again = parse(first);
    SG::FlockSystem* read = flockSystemOf(again.get());
    ASSERT_TRUE(read);
    // Writing what was read back gives the same text, so nothing is lost or changed in the round
    // trip.
    EXPECT_EQ(scenetest::written(*read), first);
    EXPECT_EQ(read->getName(), "birds");
    EXPECT_EQ(read->numBoids, 9);
    ASSERT_EQ(read->flockCount(), 2);
    EXPECT_EQ(read->getFlock(0)->boidCount, 6);
    EXPECT_EQ(read->getFlock(1)->boidCount, 3);
    const SG::Boid* b = read->getFlock(1)->boids;
    EXPECT_EQ(b->boidID, 7);
    EXPECT_EQ(b->perceptionRange, 12.0f);
    EXPECT_EQ(b->position.z, 3.0f);
    EXPECT_EQ(b->velocity.z, 0.2f);
    EXPECT_EQ(b->orientation.x, 5.0f);
    EXPECT_FLOAT_EQ(read->maxSpeed, 0.4f);
    EXPECT_FLOAT_EQ(read->separationDistance, 1.5f);
    EXPECT_FLOAT_EQ(read->limitsMin.y, -4.0f);

    // A copy carries as many boids, each of a random start of its own.
    SG::FlockSystem copy(-1, -1);
    read->copyTo(copy);
    ASSERT_EQ(copy.flockCount(), 2);
    EXPECT_EQ(copy.getFlock(0)->boidCount, 6);
    EXPECT_EQ(copy.getFlock(1)->boidCount, 3);
    EXPECT_EQ(copy.numBoids, 9);
    EXPECT_FLOAT_EQ(copy.maxSpeed, 0.4f);
    // Each copied boid has an id of −1, a y within 50, and a velocity of unit length.
    for (const SG::Boid* c = copy.getFlock(1)->boids; c; c = c->next) {
        EXPECT_EQ(c->boidID, -1);
        EXPECT_LE(std::fabs(c->position.y), 50.0f);
        EXPECT_NEAR(c->velocity.length(), 1.0f, 1e-5f);
    }
}

} // namespace
