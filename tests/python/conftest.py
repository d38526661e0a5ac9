pytest_plugins = ["korvato.pytest"]
