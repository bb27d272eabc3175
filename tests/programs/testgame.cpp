// Stand-in game executable: carries a game-definition resource and version resources;
// it is registered and inspected, never meant to do anything when run.

int main()
{
    return 0;
}
