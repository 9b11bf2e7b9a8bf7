// mxtool table check's look at the skills' client columns: a start or do number naming an empty
// entry of the client's tables, or a client missile without art in the archives.
#pragma once

// The rows refused; the rows of classes not yet held to it are printed as notes only.
int TableCheckClientSkills(bool archive);
