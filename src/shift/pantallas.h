#pragma once
// Ties the screens together: which screen each one opens next.
void ConectaPantallas();
