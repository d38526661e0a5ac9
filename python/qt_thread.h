#pragma once
// The link's host is a Qt object: the module makes the application object
// once, and each thread that talks to an instrument gets an event
// dispatcher, so that the waits of the command line's cores work there.
namespace korvato::python {

void EnsureQtOnThisThread();

}  // namespace korvato::python
