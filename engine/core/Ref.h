#pragma once
// Intrusive reference counting. An object starts with one reference owned by whoever made
// it; autorelease() hands that reference to the frame's pool, which drops it when the frame
// ends. Containers (a parent's children, the scheduler during a callback) retain what they
// hold, so an autoreleased object that nobody retained is gone after the frame.
#include <cstddef>
#include <utility>
#include <vector>

namespace mb {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  void retain();
  void release();
  Ref* autorelease();
  int referenceCount() const { return refs_; }

 protected:
  Ref() = default;
  virtual ~Ref();

 private:
  int refs_ = 1;
};

// The pool of objects whose creator reference is dropped at the end of the frame.
class AutoreleasePool {
 public:
  static AutoreleasePool& shared();
  AutoreleasePool() = default;
  // Releases what is still held.
  ~AutoreleasePool() { drain(); }
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;
  void add(Ref* object) { objects_.push_back(object); }
  // Releases everything added so far; objects added while draining wait for the next drain.
  void drain();
  bool contains(const Ref* object) const;
  size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
};

// The factory pattern of every engine and game object: allocate, run init(args...), and on
// success hand the object to the pool; a failed init destroys it and yields null.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
  T* object = new T();
  if (!object->init(std::forward<Args>(args)...)) {
    delete object;
    return nullptr;
  }
  object->autorelease();
  return object;
}

// Holds one reference for as long as it lives.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {  // NOLINT: implicit by design
    if (p_) p_->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  RefPtr& operator=(RefPtr o) {
    std::swap(p_, o.p_);
    return *this;
  }
  ~RefPtr() {
    if (p_) p_->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { RefPtr().swap(*this); }
  void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

 private:
  T* p_ = nullptr;
};

}  // namespace mb
