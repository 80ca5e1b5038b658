#pragma once
// Saved files that must outlive the program. On the desktop a completed rename is already on
// the disk; in the browser the save folder is a copy in memory of the page's persistent
// storage, and this writes the copy back (asynchronously: the browser finishes it even when
// the tab closes right after).
namespace mb {

// Called after each completed atomic write of a saved file.
void flushToPersistentStorage();

}  // namespace mb
