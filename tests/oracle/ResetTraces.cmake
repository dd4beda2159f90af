# Empties the folder of the suite's statement traces: each run writes them anew.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
