#pragma once

#include "core/List.h"
#include "core/Singleton.h"

class NamedBase;

// The registry of particle objects it owns; Particles nodes own their
// systems, so it is empty in a show. Shutdown clears it.
class ParticleSystemMgr : public Singleton<ParticleSystemMgr> {
public:
    ParticleSystemMgr();
    ~ParticleSystemMgr() override;

    // Takes ownership; null is ignored.
    void add(NamedBase* object);
    // Deletes every object, from the last one added, and empties the list.
    void clear();
    int count() const { return objects.count; }

    List objects;
};
