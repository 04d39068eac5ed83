#pragma once

namespace tavern::gtk {

// Keeps every thread of this process and of the engine processes it starts
// at ordinary priority. Given the right (root, or a real-time allowance such
// as an audio group's), the engine runs its message threads in real time;
// a page that floods them with messages then keeps the window's thread off
// the processor for a second at a time. Call before the engine starts.
void KeepThreadsAtOrdinaryPriority();

}  // namespace tavern::gtk
