/*
 * Objects count their own references and delete themselves at zero, while the pool holds plain
 * pointers and gives back one reference for each add when it drains.
 */
#include "engine/core/Ref.h"
#include "engine/services/Services.h"

#include <algorithm>
#include <cassert>

namespace mb {

Ref::~Ref() = default;

void Ref::retain() {
  assert(refs_ > 0);
  ++refs_;
}

void Ref::release() {
  assert(refs_ > 0);
  if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::shared().add(this);
  return this;
}

AutoreleasePool& AutoreleasePool::shared() { return Services::current().pool(); }

void AutoreleasePool::drain() {
  // The swap empties the member first, so a destructor that autoreleases something cannot
  // invalidate the loop.
  std::vector<Ref*> batch;
  batch.swap(objects_);
  for (Ref* object : batch) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace mb
