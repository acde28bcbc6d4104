/*
 * Owns registered particle objects in a list; clear deletes them newest first and frees the nodes,
 * and destruction runs clear.
 */
#include "particles/ParticleSystemMgr.h"

#include "particles/NamedBase.h"

ParticleSystemMgr::ParticleSystemMgr() : Singleton(this) {}

ParticleSystemMgr::~ParticleSystemMgr()
{
    clear();
}

void ParticleSystemMgr::add(NamedBase* object)
{
    if (object)
        objects.pushBack(object);
}

void ParticleSystemMgr::clear()
{
    for (ListNode* node = objects.last; node; node = node->prev)
        delete static_cast<NamedBase*>(node->value);
    objects.freeNodes();
}
